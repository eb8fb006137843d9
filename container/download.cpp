#include "container/download.h"

void RemoveDownloadFolder() {}
