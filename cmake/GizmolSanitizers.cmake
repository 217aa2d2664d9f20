# Sanitizer flags for every target of the tree (GIZMOL_SANITIZE).
# -g1 (after the build type's -g, so it wins) keeps the line tables and inlined
# frames a sanitizer report shows (function, file and line) and leaves out the
# descriptions of variables and types, which cost a fifth of the compile time.
if(GIZMOL_SANITIZE)
  list(JOIN GIZMOL_SANITIZE "," gizmolSanitizers)
  add_compile_options(-fsanitize=${gizmolSanitizers} -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=${gizmolSanitizers})
  if("undefined" IN_LIST GIZMOL_SANITIZE)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
