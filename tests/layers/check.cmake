# Builds each wrong-way probe (WRONG_WAY, with the header each must not reach
# in HEADERS) and the allowed one (ALLOWED) in BUILD_DIR; fails unless the
# allowed probe builds and every other fails for want of its header.
#   cmake -DBUILD_DIR=... "-DWRONG_WAY=a;b" "-DHEADERS=x.h;y.h" -DALLOWED=c -P check.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${ALLOWED}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the allowed include did not build:\n${out}")
endif()
set(failures "")
foreach(probe header IN ZIP_LISTS WRONG_WAY HEADERS)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REPLACE "." "\\." pattern "${header}")
  if(status EQUAL 0)
    string(APPEND failures "${probe}: '${header}' was found and the probe built\n")
  elseif(NOT out MATCHES "${pattern}'?:? (No such file or directory|file not found)")
    string(APPEND failures "${probe}: failed for another reason than '${header}':\n${out}\n")
  else()
    message(STATUS "${probe}: '${header}' is out of reach, as it must be")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
