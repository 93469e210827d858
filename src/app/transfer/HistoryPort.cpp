#include "app/transfer/HistoryPort.h"

#include "userdata/HistoryRecorder.h"

namespace app {

void RecorderHistory::record(const CodeSet& codeSet) {
    recorder_.record(codeSet);
}

} // namespace app
