#pragma once
// Reads of what the server holds now, as the signed-in user sees it, past the answer cache: how a
// write whose answer was lost (KVHTTPRequest::LostAnswer) learns whether the server carried it
// out. Each one judges by the server's own record, compared with what the app held before the
// send where that matters, never by the phone's clock. Main thread only; every callback runs
// there, once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "models/CoreModels.h"
#include "models/ListModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/value.h"

namespace kv {

// What a LostAnswer runs to settle a write.
using ReadBack = std::function<void(KVHTTPRequest::Settle settle)>;

// The first page of picture `picid`'s comments ("comment_list"), with the picture. `found` gets
// null when the read failed.
void readCurrentPicturePage(const std::string& picid,
                            std::function<void(const std::shared_ptr<PictureDetailModel>&)> found);

// The picture `picid` from that page: whether the signed-in user likes it, how many tags they may
// still give it, whether it is open for guesses. `found` gets null when the read failed or brought
// no picture.
void readCurrentPicture(const std::string& picid, std::function<void(const std::shared_ptr<PictureModel>&)> found);

// The profile of `didudozed` ("user_data"), with whether the signed-in user follows them; none
// reads the signed-in user's own. `found` gets null when the read failed.
void readCurrentUser(const Text& didudozed, std::function<void(const std::shared_ptr<UserModel>&)> found);

// A send of the tags `ids` (joined by ",") to `picid`, made while the signed-in user could still
// give it `canTagCountBefore` tags: carried out when the picture now leaves them fewer and holds
// every tag sent. `stored`, when set, gets the picture read then, just before the settle.
ReadBack readBackPictureTags(std::string picid, std::string ids, std::int64_t canTagCountBefore,
                             std::function<void(const PictureModel& picture)> stored = nullptr);

// A "user_update" of `parameters` (its changes under "username", "desc", "tags" as ids joined by
// ",", "icon" and "background"; any other key changes nothing), sent while the account held
// `before`: carried out when the signed-in user's profile now holds every change and at least
// one of them differs from `before`. A profile that held them all already cannot tell, and
// counts as not carried out: saving it again changes nothing.
ReadBack readBackProfileUpdate(fnd::Value parameters, std::shared_ptr<UserModel> before);

}  // namespace kv
