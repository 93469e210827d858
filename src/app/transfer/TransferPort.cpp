// The transfer signals are generated for this unit.
#include "app/TransferPort.h"
