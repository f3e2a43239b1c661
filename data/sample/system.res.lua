-- "system.res", resident for the whole run. The engine's own built-in sources serve for now
-- (the vertex programs' text among them); the file names the data set it belongs to.
return {
    { name = "system/dataset", type = "tabl", columns = { "name", "version" },
      rows = { { "sample", 1 } } },
}
