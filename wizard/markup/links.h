// The table of links found in markup texts.
#pragma once

// Releases the link table (nothing until markup texts exist).
void ClearLinks();
