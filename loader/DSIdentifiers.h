// The data source bundle's identifier; it also names the guard's semaphore.
#pragma once

#define kDSBundleID "com.orvin.kora60.datasource"
