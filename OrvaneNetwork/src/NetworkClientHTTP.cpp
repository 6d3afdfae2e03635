/*
 * Fails each request, for clients that do not override Get.
 */
#include "OrvaneNetwork/NetworkClientHTTP.h"

#include "OrvaneUtils/ResultCodes.h"

i32 CNetworkClientHTTP::Get(const wchar*) { return ERR_FAILED; }
