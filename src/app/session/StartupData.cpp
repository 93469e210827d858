/*
 * Loads the start-up tables in a fixed order and stops at the first required file that fails,
 * returning its message. The key pictures decode on a second thread meanwhile. The config.ini
 * language and run options are set before the data loads, and the ignored characters only after
 * loading succeeded.
 */
#include "app/session/StartupData.h"

#include "app/shared/AppContext.h"
#include "app/shared/KeyPictures.h"
#include "app/shared/Settings.h"
#include "data/AppGlobals.h"
#include "data/CodeLibrary.h"
#include "data/KeyNames.h"
#include "data/LanguageTexts.h"
#include "data/ProtocolLibrary.h"
#include "userdata/UserDatabase.h"

#include <future>

namespace app {

QString LoadStartupData() {
    // A non-zero result means failure; returning at once leaves the later files unloaded.
    if (LoadSystemProtocolLibrary(AppFilePath(u"data\\sys02.lib"), ProtocolTable) != 0)
        return QStringLiteral("Error founded:sys02.lib");
    // A missing or damaged user library leaves the system formats alone.
    LoadUserProtocolLibrary(AppFilePath(u"data\\MyProtocol.lib"), ProtocolTable);
    if (LoadKeysDb(CodeNumberList, AppFilePath(u"data\\keysData.rif"), KeyDbImage) != 0)
        return QStringLiteral("Error founded:keysData.rif");
    // The loader's code goes into the message: code 3 gives "Error founded:remote.db:3".
    if (const int code = LoadRemoteDb(AppFilePath(u"data\\remote.db"), RemoteDb); code != 0)
        return QStringLiteral("Error founded:remote.db:%1").arg(code);
    LoadMyDatabaseIndex(MyDatabaseIndex);
    LoadKeyNameLayouts(AppPath);
    return {};
}

QString PrepareStartupData() {
    // The key pictures share nothing with the data files: they decode beside them.
    std::future<void> pictures = std::async(std::launch::async, LoadProgramKeyPictures);
    const ConfigSettings config;
    CurLanguage = static_cast<std::uint8_t>(StartLanguage(config.language(), LanguageCount()));
    CurrentRunOptions.IgnoreKey = config.flag(ConfigFlag::IgnoreKey);
    CurrentRunOptions.AutoIdentify = config.flag(ConfigFlag::AutoIdentify);
    QString fatal = LoadStartupData();
    if (fatal.isEmpty()) {
        IgnoreChars = config.ignoreChars();
        // With no ignored characters the search names are not rebuilt.
        if (!IgnoreChars.empty())
            BuildSearchNames(IgnoreChars, RemoteDb);
    }
    // Waited for on the fatal path too, so the picture thread never outlives the call.
    pictures.wait();
    return fatal;
}

} // namespace app
