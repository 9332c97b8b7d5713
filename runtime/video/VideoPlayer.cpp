/*
 * Steps through a decoded clip by unscaled time and writes the current frame into a dynamic
 * texture. Play loads the clip and shows frame 0, Update adds the elapsed time and moves on
 * through Show, and Stop resets the position but keeps the clip.
 */
#include "runtime/video/VideoPlayer.h"

#include "runtime/render/DynamicTextures.h"
#include "runtime/time/Time.h"

namespace Runtime {

void VideoPlayer::Play() {
    std::string error;
    auto clip = ReadVideoClip(url, stillSeconds, &error);
    if (!clip) {
        playing_ = false;
        clip_.reset();
        errorReceived_.Raise("Cannot play " + url + ": " + error);
        return;
    }
    clip_ = std::make_shared<const VideoClip>(std::move(*clip));
    playing_ = true;
    inFrame_ = 0.0;
    Show(0);
}

void VideoPlayer::Stop() {
    playing_ = false;
    inFrame_ = 0.0;
    frame_ = 0;
}

// The frame number is stored even when there is no texture to draw to, so playback goes on unseen.
void VideoPlayer::Show(int frame) {
    frame_ = frame;
    if (targetTexture == 0 || !clip_)
        return;
    auto& textures = DynamicTextures::Current();
    const auto current = textures.Pixels(targetTexture);
    if (!current)
        return;
    const Image& picture = clip_->frames[static_cast<std::size_t>(frame)];
    (void)textures.Set(targetTexture, picture.width == current->width && picture.height == current->height
                                          ? picture
                                          : ScaleImage(picture, current->width, current->height));
}

void VideoPlayer::Update() {
    if (!playing_ || !clip_)
        return;
    inFrame_ += Time::unscaledDeltaTime();
    // A long frame step may pass several frames; the end is met at most once a frame.
    while (inFrame_ >= clip_->seconds[static_cast<std::size_t>(frame_)]) {
        // The remainder is carried over: with frames of 0.1 s, 0.25 s moves two frames on and
        // leaves 0.05 s.
        inFrame_ -= clip_->seconds[static_cast<std::size_t>(frame_)];
        if (frame_ + 1 < static_cast<int>(clip_->frames.size())) {
            Show(frame_ + 1);
            continue;
        }
        if (isLooping) {
            // The state is settled before the event is raised, so a handler sees the new frame.
            Show(0);
            loopPointReached_.Raise();
        } else {
            playing_ = false;
            inFrame_ = 0.0;
            loopPointReached_.Raise();
        }
        return;
    }
}

} // namespace Runtime
