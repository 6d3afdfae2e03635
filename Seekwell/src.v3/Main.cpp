/*
 * Passes the program arguments and wWinMain to RunWinMain and returns its result.
 */
#include "WinMain.h"

int main(int argc, char** argv) { return RunWinMain(argc, argv, wWinMain); }
