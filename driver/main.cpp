/*
 * Makes the driver's status the process exit code.
 */
#include "driver/driver.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  // Comes before run, which opens files.
  mivo::platform::guard_standard_descriptors();
  return mivo::driver::run(argc, argv);
}
