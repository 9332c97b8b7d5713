/*
 * Turns the audio service's mute flags and the save record's vibration flag into index 0 or 1,
 * which picks the sprite and tint of each switch and its frame. The toggles change only the stored
 * state, so the images keep their old look until ShowSwitchStates runs again.
 */
#include "game/ui/SoundSwitches.h"

#include "core/Core.h"
#include "game/records/SaveData.h"

namespace Game::UI {
namespace {

void Toggle(Velmora::Audio::SoundType type) {
    if (auto* audio = Velmora::Core::Audio())
        audio->SetMute(!audio->IsMuted(type), type);
}

bool Muted(Velmora::Audio::SoundType type) {
    auto* audio = Velmora::Core::Audio();
    return audio != nullptr && audio->IsMuted(type);
}

// If the sprite list has no entry for the index, the image keeps both its old sprite and its old
// tint.
void ShowState(Runtime::UI::Image* image, const std::vector<Runtime::UI::Sprite>& sprites, int index) {
    if (image == nullptr || index >= static_cast<int>(sprites.size()))
        return;
    image->sprite = sprites[static_cast<std::size_t>(index)];
    image->colour = index == 0 ? SoundSwitches::kOnColour : SoundSwitches::kOffColour;
}

} // namespace

void SoundSwitches::ShowSwitchStates(const SaveData* save) const {
    const int sound = Muted(Velmora::Audio::SoundType::Sfx) ? 1 : 0;
    const int music = Muted(Velmora::Audio::SoundType::Music) ? 1 : 0;
    // Without a save record the vibration switch shows as on.
    const int vibrations = save == nullptr || save->vibrations ? 0 : 1;
    ShowState(soundButtonImage, soundButtonSprites, sound);
    ShowState(musicButtonImage, musicButtonSprites, music);
    ShowState(vibrationsButtonImage, vibrationsButtonSprites, vibrations);
    ShowState(soundButtonFrameImage, buttonSprites, sound);
    ShowState(musicButtonFrameImage, buttonSprites, music);
    ShowState(vibrationsButtonFrameImage, buttonSprites, vibrations);
}

void SoundSwitches::ToggleSound() { Toggle(Velmora::Audio::SoundType::Sfx); }

void SoundSwitches::ToggleMusic() { Toggle(Velmora::Audio::SoundType::Music); }

void SoundSwitches::ToggleVibrations(SaveData* save) {
    if (save != nullptr)
        save->vibrations = !save->vibrations;
}

} // namespace Game::UI
