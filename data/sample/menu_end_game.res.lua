-- "menu_end_game.res": the end-of-game menus' file. Its presence makes the data set the full game
-- rather than a demo (a demo neither loads nor saves the profile); the sample has no end-of-level
-- screen yet, so it holds only a note saying so.
return {
    { name = "menus/end_game/about", type = "note",
      text = "The sample's end-game menus: none yet; this file marks the data set as the full game." },
}
