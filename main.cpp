// The runner: plays the game appended behind this executable.
#include "runner/application/Runner_Form.h"

int main(int argc, char** argv) { return Runner_Entry(argc, argv); }
