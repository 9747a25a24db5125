// Hooks of the screens drawn inside the room (tape deck, metronome panel, tuner face, paper). They
// do nothing until the screens exist; the screens' own files then take these definitions over and
// this file loses the matching lines.
#include "room/VantView.h"

