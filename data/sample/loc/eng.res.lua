-- "loc/eng.res": the English texts the game loads at start-up and keeps: the subtitles of the
-- sample's puppet show "movies/puppetshows/sample", which the movie player runs by the name
-- "loc/eng/dialog/sec_movie_" plus the movie's own name.
return {
    { name = "loc/eng/dialog/sec_movie_sample", type = "lua!", file = "eng/dialog/sec_movie_sample.lua" },
}
