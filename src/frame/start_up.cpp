#include "frame/start_up.h"

void lf_startUpVNTR() {}
