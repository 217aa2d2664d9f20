# Sanitizer flags for every target of the tree (GIZMOL_SANITIZE).
if(GIZMOL_SANITIZE)
  list(JOIN GIZMOL_SANITIZE "," gizmolSanitizers)
  add_compile_options(-fsanitize=${gizmolSanitizers} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${gizmolSanitizers})
  if("undefined" IN_LIST GIZMOL_SANITIZE)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
