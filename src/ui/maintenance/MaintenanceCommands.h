#pragma once

// The backup, restore and repair items of the system menu, on the open
// account set.
void mmBackupClick();
void mmRestClick();
void mmReBuildDataClick();
