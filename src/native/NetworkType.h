#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Cache behaviour of one request. The numbers are part of the script interface: 3 is unused.
namespace NetworkType {
Q_NAMESPACE
QML_ELEMENT

enum CacheMode {
    NoCache = 0,                // never read, never store
    RequestFailedReadCache = 1, // store successes; deliver the stored reply before a final error
    IfNoneCacheRequest = 2,     // a stored reply answers without any request
    FirstCacheThenRequest = 4,  // deliver the stored reply, then request anyway
};
Q_ENUM_NS(CacheMode)

} // namespace NetworkType
