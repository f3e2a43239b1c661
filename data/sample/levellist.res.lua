-- "levellist.res": the level list the developer menu's "Change level..." page shows, the 'minf'
-- resource "levellist" with one 'levl' entry per choice: the sample's story levels and the puppet
-- show under "movies/scenes/", which the game plays in its movie state ("movies/scenes/sample.bik",
-- written beside the sample's other movie at build time). The writer sorts the entries by name.
return {
    { name = "levellist", type = "minf",
      entries = {
          { name = "levels/sample", type = "levl" },
          { name = "levels/sample_arena", type = "levl" },
          { name = "movies/scenes/sample", type = "levl" },
      } },
}
