# Writes the service worker (sw.js) into DIR from TEMPLATE: the files it
# keeps for use offline (FILES, names in DIR; "./" is the page itself) and a
# digest of their contents, so each build that changes one of them brings a
# new worker and a new cache.
#   cmake -DDIR=... -DTEMPLATE=... "-DFILES=a;b" -P worker.cmake
set(digests "")
set(quoted "\"./\"")
foreach(file IN LISTS FILES)
  file(SHA256 "${DIR}/${file}" digest)
  string(APPEND digests "${digest}")
  string(APPEND quoted ", \"${file}\"")
endforeach()
string(SHA256 ORBILINE_WEB_DIGEST "${digests}")
string(SUBSTRING "${ORBILINE_WEB_DIGEST}" 0 16 ORBILINE_WEB_DIGEST)
set(ORBILINE_WEB_FILE_LIST "${quoted}")
configure_file("${TEMPLATE}" "${DIR}/sw.js" @ONLY)
