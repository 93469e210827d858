/*
 * Converts a shared remote's key-map text into coded keys for Info's model. Only when that
 * conversion returns 0 are the keys put into the user database through PutKeyListToMyDatabase;
 * otherwise Store keeps its default.
 */
#include "online/SharedRemote.h"

#include "userdata/KeyMapText.h"

namespace online {

SharedRemoteStore AddSharedRemoteToMyDatabase(const CodeSet& Info, std::string_view KeyText,
                                              std::string_view Brand, std::string_view Model,
                                              std::string_view Device, MyDatabaseItems& Items) {
    SharedRemoteStore result;
    std::vector<ColumnCode> keys;
    result.Result = KeyTextToKeyList(Info, KeyText, keys);
    if (result.Result == 0)
        result.Store = PutKeyListToMyDatabase(-1, keys, Brand, Model, Device, Items);
    return result;
}

} // namespace online
