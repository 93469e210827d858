#include "app/shared/AppContext.h"

namespace app {

RunOptions CurrentRunOptions;

} // namespace app
