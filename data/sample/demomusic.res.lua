-- "demomusic.res": the music player reads its streams from this file instead of "streams.res" when
-- the game runs as a demo (its data set has no "menu_end_game.res", as the sample's has not).
return include("streams.res.lua")
