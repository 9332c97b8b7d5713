#pragma once

#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/video/VideoClip.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Runtime {

// Plays a local clip file into a dynamic texture (see DynamicTextures), frame by frame in real
// time, so it goes on while game time is stopped. At the end of the clip `loopPointReached` is
// raised; a looping player starts over, another one stops on the last frame. A file that cannot be
// read or decoded raises `errorReceived` and nothing plays. Main thread.
class VideoPlayer final : public Cloneable<VideoPlayer> {
public:
    // The local file to play.
    std::string url;
    bool isLooping = false;
    // Where frames go: a texture of DynamicTextures; 0 plays without drawing.
    std::uint32_t targetTexture = 0;
    // How long a still picture stays up, as one frame.
    double stillSeconds = 3.0;

    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& other)
        : Cloneable(other), url(other.url), isLooping(other.isLooping), targetTexture(other.targetTexture),
          stillSeconds(other.stillSeconds) {}

    [[nodiscard]] Event<>& loopPointReached() { return loopPointReached_; }
    [[nodiscard]] Event<const std::string&>& errorReceived() { return errorReceived_; }

    // Reads `url` and shows its first frame.
    void Play();
    void Stop();
    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] int frame() const { return frame_; }
    [[nodiscard]] const std::shared_ptr<const VideoClip>& clip() const { return clip_; }

protected:
    void Update() override;

private:
    void Show(int frame);

    Event<> loopPointReached_;
    Event<const std::string&> errorReceived_;
    std::shared_ptr<const VideoClip> clip_;
    bool playing_ = false;
    int frame_ = 0;
    double inFrame_ = 0.0;
};

} // namespace Runtime
