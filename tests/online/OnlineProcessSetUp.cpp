// The online tests' process set-up: trust the loopback HTTPS server's certificate.
#include "tests/online/HttpsServer.h"

extern "C" void vantTestProcessSetUp() { vant::test::setUpHttpsTrust(); }
