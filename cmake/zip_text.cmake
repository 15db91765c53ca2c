# Writes a text file of the repository as a release zip holds it: with CR LF
# line ends, which Notepad before Windows 10 1809 needs, and with each
# Markdown link or image whose target is not in the zip (KEEP, a
# comma-separated list of the zip's file names) turned into words naming
# the repository's file, so that the zip's copy links to nothing it lacks.
# The repository's file stays the one source.
# Usage: cmake -DIN=FILE -DOUT=FILE -DKEEP=NAME,... -P zip_text.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "," ";" keep "${KEEP}")
string(REGEX MATCHALL "!?\\[[^]]*\\]\\([^)]*\\)" links "${text}")
list(REMOVE_DUPLICATES links)
foreach(link IN LISTS links)
  string(REGEX REPLACE "^(!?)\\[([^]]*)\\]\\(([^)]*)\\)$" "\\1" image "${link}")
  string(REGEX REPLACE "^(!?)\\[([^]]*)\\]\\(([^)]*)\\)$" "\\2" words "${link}")
  string(REGEX REPLACE "^(!?)\\[([^]]*)\\]\\(([^)]*)\\)$" "\\3" target "${link}")
  string(REGEX REPLACE "#.*$" "" path "${target}")
  if(path STREQUAL "" OR path MATCHES "^[a-z]+:" OR path IN_LIST keep)
    continue()
  endif()
  if(image)
    set(words "${words} (a picture, the repository's `${path}`)")
  elseif(words STREQUAL path)
    set(words "`${path}` (in the repository, not in this zip)")
  else()
    set(words "${words} (the repository's `${path}`)")
  endif()
  string(REPLACE "${link}" "${words}" text "${text}")
endforeach()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
