# Compiles a MeCab user dictionary from its CSV, quietly unless it fails:
#   cmake -DINDEXER=... -DSYSTEM_DICTIONARY=... -DSOURCE=... -DOUTPUT=... -P CompileUserDictionary.cmake
# mecab-dict-index prints its progress and a note on a file the system dictionary does not
# need; on a failure its message names the line of the CSV that it could not take.
execute_process(
  COMMAND ${INDEXER} -d ${SYSTEM_DICTIONARY} -u ${OUTPUT}.tmp -f utf-8 -t utf-8 ${SOURCE}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "mecab-dict-index cannot compile ${SOURCE}:\n${output}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
