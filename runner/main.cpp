// The program kestrova: the application and the program's window, until the app ends it.
#include "runner/kestrova_program.h"

int main(int argc, char** argv) {
  kestrova::runner::KestrovaApplication application(argc, argv);
  kestrova::runner::KestrovaProgram program(application);
  return QApplication::exec();
}
