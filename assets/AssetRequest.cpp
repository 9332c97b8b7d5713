/*
 * Ends an asset request by fixing its result, then raising OnFinished. Finish takes the outcome
 * from its caller, while CancelDownload works only in the Downloading state. Both set the flags
 * and state first, so an OnFinished override sees final values.
 */
#include "assets/AssetRequest.h"

#include "assets/AssetsRequestStatusCode.h"
#include "core/logging/Log.h"

namespace Velmora::Assets {

void AssetRequest::Finish(bool success) {
    if (isDone_)
        return;
    if (success) {
        isSuccessful_ = true;
        Log::Info("Asset request has been completed.");
    } else {
        isSuccessful_ = false;
        // Call SetError before Finish(false); without an error text, a status already set is
        // replaced too.
        if (error_.empty()) {
            statusCode_ = AssetsRequestStatusCode::UnknownError;
            error_ = "Unknown texture request error.";
            Log::Error("Asset request finished with an unknown error.");
        } else {
            Log::ErrorFormat("Asset request finished with an error: \"{0}\".", error_);
        }
    }
    // Progress reaches 1 on failure as well, and a SetProgress override runs while IsDone is still
    // false.
    SetProgress(1.0f);
    isDone_ = true;
    state_ = AssetRequestState::Idle;
    OnFinished();
}

void AssetRequest::CancelDownload() {
    if (state_ != AssetRequestState::Downloading) {
        Log::Warning("Cannot cancel request which is currently not downloading file.");
        return;
    }
    if (FileDownloadRequest)
        FileDownloadRequest->CancelDownload();
    isSuccessful_ = false;
    statusCode_ = AssetsRequestStatusCode::ClientClosedRequest;
    error_ = "Client closed the request.";
    SetProgress(1.0f);
    isDone_ = true;
    state_ = AssetRequestState::Idle;
    OnFinished();
}

} // namespace Velmora::Assets
