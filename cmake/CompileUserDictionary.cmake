# Compiles a MeCab dictionary quietly unless it fails: a user dictionary from the CSV files
# of a folder
#   cmake -DINDEXER=... -DSYSTEM_DICTIONARY=... -DSOURCE=... -DOUTPUT=... -P CompileUserDictionary.cmake
# or, with -DSOURCE_FOLDER=... and -DOUTPUT_FOLDER=... instead of SOURCE and OUTPUT, a system
# dictionary from its folder of definitions and CSV files (the tests' dictionary in UniDic's
# layout). mecab-dict-index prints its progress and a note on a file the system dictionary
# does not need; on a failure its message names the line of the CSV that it could not take.
if(DEFINED OUTPUT_FOLDER)
  file(MAKE_DIRECTORY ${OUTPUT_FOLDER})
  set(arguments -d ${SOURCE_FOLDER} -o ${OUTPUT_FOLDER} -f utf-8 -t utf-8)
else()
  file(GLOB words ${SOURCE}/*.csv)
  list(SORT words)
  set(arguments -d ${SYSTEM_DICTIONARY} -u ${OUTPUT}.tmp -f utf-8 -t utf-8 ${words})
endif()
execute_process(
  COMMAND ${INDEXER} ${arguments}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  if(DEFINED OUTPUT)
    file(REMOVE ${OUTPUT}.tmp)
  endif()
  message(FATAL_ERROR "mecab-dict-index cannot compile ${SOURCE}${SOURCE_FOLDER}:\n${output}")
endif()
if(DEFINED OUTPUT)
  file(RENAME ${OUTPUT}.tmp ${OUTPUT})
else()
  file(COPY ${SOURCE_FOLDER}/dicrc DESTINATION ${OUTPUT_FOLDER})
endif()
