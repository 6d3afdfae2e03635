# Copies the sample's packer/ folder into the main packer's stage. The stage also holds files
# painted at build time, so it is never emptied: instead the files staged last time are listed
# beside it and removed first, so that a file taken out of packer/ leaves the packers too.
#
#   cmake -DSOURCE=<packer folder> -DSTAGE=<stage folder> -DMANIFEST=<list file> -P StagePacker.cmake

if(EXISTS ${MANIFEST})
  file(STRINGS ${MANIFEST} staged)
  foreach(path IN LISTS staged)
    file(REMOVE ${STAGE}/${path})
  endforeach()
endif()

file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/*)
list(SORT sources)
file(COPY ${SOURCE}/ DESTINATION ${STAGE})
list(JOIN sources "\n" listed)
file(WRITE ${MANIFEST} "${listed}\n")
