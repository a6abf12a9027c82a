# Writes SHA256SUMS for the files of the package, in the format that
# `sha256sum -c` reads: the checksum, two blanks, the file name.
#
#   cmake -DOUTPUT=<SHA256SUMS> -DFILES=<file>|<file>... -P write_checksums.cmake
string(REPLACE "|" ";" files "${FILES}")
set(lines "")
foreach(f IN LISTS files)
  file(SHA256 ${f} sum)
  get_filename_component(name ${f} NAME)
  string(APPEND lines "${sum}  ${name}\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "${lines}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
