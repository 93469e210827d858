// The transfer signals are generated for this unit.
#include "app/transfer/TransferPort.h"
