#include "runtime/platform/Folders.h"

int main() { return 0; }
