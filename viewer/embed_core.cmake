# Puts the WebAssembly build of the viewer's pages into the page, as base64
# text in place of the marker: the page needs no file beside it.
execute_process(COMMAND base64 -w0 ${CORE} OUTPUT_VARIABLE core RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot encode ${CORE}")
endif()
file(READ ${TEMPLATE} page)
string(REPLACE "@BROWSER_CORE@" "${core}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
