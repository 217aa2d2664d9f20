# What run.sh hands the program. Without arguments: the demo layout with processing on. With arguments: those, in
# place of the demo, a relative layout name made whole from the folder run.sh was started in (the program starts in
# the log's folder). Takes that folder, the demo layout, then run.sh's arguments; sets the array gizmolArguments.
gizmol_program_arguments() {
  local callerDir=$1 demo=$2 argument
  shift 2
  gizmolArguments=()
  for argument in "$@"; do
    case $argument in
      -* | /*) gizmolArguments+=("$argument") ;;
      *) gizmolArguments+=("$callerDir/$argument") ;;
    esac
  done
  if [ ${#gizmolArguments[@]} -eq 0 ]; then gizmolArguments=(-s "$demo"); fi
}
