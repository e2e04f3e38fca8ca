# Writes the service worker with the build's id: a hash of the program and its data, so every
# build that changes them gets a cache of its own. cmake -DSRC= -DDST= -DDIR= -P this file
set(parts "")
foreach(f roadvane.js roadvane.wasm roadvane.data index.html roadvane-page.js)
  file(MD5 "${DIR}/${f}" h)
  string(APPEND parts "${h}")
endforeach()
string(MD5 id "${parts}")
string(SUBSTRING "${id}" 0 12 id)
file(READ "${SRC}" text)
string(REPLACE "@ROADVANE_BUILD_ID@" "${id}" text "${text}")
file(WRITE "${DST}.tmp" "${text}")
file(COPY_FILE "${DST}.tmp" "${DST}" ONLY_IF_DIFFERENT)
file(REMOVE "${DST}.tmp")
