// The host's script for this part is not built yet.
