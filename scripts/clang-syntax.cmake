# Writes a ninja file that checks every translation unit of a build tree
# with its own compile command and -fsyntax-only (no object is written):
#   cmake -DCOMMANDS=<tree>/compile_commands.json -DOUT=<file> [-DSKIP=<list>] -P clang-syntax.cmake
# The compiler launcher (ccache) and the object and dependency file
# arguments are dropped from each command. The sources named in the SKIP
# file (one path a line: those a real build of the tree compiles anyway)
# are left out.
cmake_minimum_required(VERSION 3.20)
file(READ "${COMMANDS}" json)
set(skipped "")
if(SKIP)
  file(STRINGS "${SKIP}" skipped)
endif()
string(JSON count LENGTH "${json}")
# ninja keeps its log beside the file, not in the folder it is run from.
get_filename_component(logdir "${OUT}" DIRECTORY)
string(REPLACE "$" "$$" logdir "${logdir}")
set(text "builddir = ${logdir}\nrule syntax\n  command = cd $dir && $cmd\n  description = syntax $file\n\n")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON dir GET "${json}" ${i} directory)
  string(JSON cmd GET "${json}" ${i} command)
  string(JSON src GET "${json}" ${i} file)
  if("${src}" IN_LIST skipped)
    continue()
  endif()
  string(REGEX REPLACE "^[^ ]*ccache " "" cmd "${cmd}")
  string(REGEX REPLACE " -MD -MT [^ ]+ -MF [^ ]+" "" cmd "${cmd}")
  string(REGEX REPLACE " -o [^ ]+" "" cmd "${cmd}")
  string(REPLACE "$" "$$" cmd "${cmd}")
  string(REPLACE "$" "$$" dir "${dir}")
  string(APPEND text "build syntax_${i}: syntax\n  dir = ${dir}\n  cmd = ${cmd} -fsyntax-only\n  file = ${src}\n")
endforeach()
file(WRITE "${OUT}" "${text}")
