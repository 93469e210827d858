#include "app/session/StartupData.h"

#include "data/AppGlobals.h"
#include "data/CodeLibrary.h"
#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "userdata/UserDatabase.h"

namespace app {

QString LoadStartupData() {
    if (LoadSystemProtocolLibrary(AppFilePath(u"data\\sys02.lib"), ProtocolTable) != 0)
        return QStringLiteral("Error founded:sys02.lib");
    // A missing or damaged user library leaves the system formats alone.
    LoadUserProtocolLibrary(AppFilePath(u"data\\MyProtocol.lib"), ProtocolTable);
    if (LoadKeysDb(CodeNumberList, AppFilePath(u"data\\keysData.rif"), KeyDbImage) != 0)
        return QStringLiteral("Error founded:keysData.rif");
    if (const int code = LoadRemoteDb(AppFilePath(u"data\\remote.db"), RemoteDb); code != 0)
        return QStringLiteral("Error founded:remote.db:%1").arg(code);
    LoadMyDatabaseIndex(MyDatabaseIndex);
    LoadKeyNameLayouts(AppPath);
    return {};
}

} // namespace app
