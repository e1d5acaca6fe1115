// The desktop program Pelvaro.
#include "qt/application.h"

int main(int argc, char** argv) { return pelvaro::qt::RunDesktopProgram(argc, argv); }
