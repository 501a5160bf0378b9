// Stands in for a folder that holds no source yet.
