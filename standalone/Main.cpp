/*
 * Generates the program's entry point, which creates and runs VantoroApplication.
 */
#include "standalone/VantoroApplication.h"

START_JUCE_APPLICATION (VantoroApplication)
