#pragma once

// The camera dialogs' views: the still dialog and the camera settings.
void RegisterCameraViews();
