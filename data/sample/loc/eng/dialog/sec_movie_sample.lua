-- The subtitles of the puppet show "movies/puppetshows/sample": times are hours:minutes:seconds
-- of the movie's clock.
dialogueLines = dialogueLines or {}
dialogueLines.sec_movie_sample = {
    { start = "0:0:0.2", stop = "0:0:1.9", text = "The keeper's puppets take the stage." },
    { start = "0:0:2", stop = "0:0:3.8", text = "The curtain closes on the yard." },
}
