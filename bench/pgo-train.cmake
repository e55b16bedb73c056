# The training run of the profile-guided build: the instrumented mivo
# compiles the generated training program with and without -no.
#   cmake -DMIVO=PATH -DDIR=PROGRAM_DIRECTORY -P pgo-train.cmake
foreach(options "" "-no")
  execute_process(COMMAND ${MIVO} prog.c ${options}
                  WORKING_DIRECTORY ${DIR}
                  INPUT_FILE /dev/null
                  OUTPUT_FILE ${DIR}/prog${options}.asm
                  ERROR_FILE ${DIR}/prog${options}.err
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the training run of mivo ${options} ended with status ${status}")
  endif()
endforeach()
