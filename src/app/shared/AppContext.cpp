#include "app/AppContext.h"

namespace app {

RunOptions CurrentRunOptions;

} // namespace app
