/*
 * Names the link's slots from the product table and, for each image family, switches the enabled
 * products and rescans.
 */
#include "batch/BatchDeviceManager.h"

#include "device/DeviceManager.h"

namespace batch {

BatchDeviceManager::BatchDeviceManager(platform::HidTransport& transport) : MultiHidLink(transport) {
    std::vector<QString> names;
    for (const ProductEntry& entry : kProductTable)
        names.push_back(QString::fromLatin1(entry.name));
    setProductNames(std::move(names));
}

void BatchDeviceManager::setDeviceType(int kind) {
    setEnabledProducts(ProductsOfKind(kind));
    rescan(true);
}

} // namespace batch
