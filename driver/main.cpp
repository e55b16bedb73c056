#include "driver/driver.h"

int main(int argc, char** argv) {
  return mivo::driver::run(argc, argv);
}
