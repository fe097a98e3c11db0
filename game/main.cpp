#include "engine/core/app.h"

int main(int argc, char** argv) { return KES::ExitStatus(KES::RunMain(argc, argv)); }
