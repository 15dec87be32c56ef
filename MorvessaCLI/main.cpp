/*
 * Starts the tool by passing the command line to Morvessa::run.
 */
#include "MorvessaCLI/Morvessa.hpp"

int main(int argc, char** argv) { morvessa::Morvessa::run(argc, argv); }
